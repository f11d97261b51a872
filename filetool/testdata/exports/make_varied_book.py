# Makes varied_book.dat, the book of export_golden_test.cc: random fields of every byte value,
# identical records, a blank one and a partial record at the end (run: python3 make_varied_book.py > varied_book.dat).
import random, sys
random.seed(1724)
W=[35,25,14,2,5,3,3,4,8,65,10]
def field(w, kind):
    r=random.random()
    if r<0.15: return b' '*w
    if kind=='any':
        n=random.randint(1,w)
        s=bytes(random.choice([random.randrange(256), random.choice(b',;\\\r\n"=+-@ ABCXYZ0123456789')]) for _ in range(n))
    elif kind=='text':
        n=random.randint(1,w)
        s=bytes(random.choice(b'ABCDEFGHIJ KLMNOP,;\\.&()0123456789\x82\x81\xe1\xfe') for _ in range(n))
    elif kind=='digits':
        s=random.choice([b''.join(bytes([random.choice(b'0123456789')]) for _ in range(w)), b'XXX'[:w], b'000'[:w], b'12'[:w], b'1 2'[:w]])
    elif kind=='rel':
        s=random.choice([b'FRIEND  ',b'BUSINESS',b'OTHER',b'',b'friend'])
    elif kind=='date':
        s=random.choice([b'03-03-1995',b'12-31-2026',b'13-45-1999',b'1-1-2000',b'', b'02-29-2000'])
    s=s[:w]
    if random.random()<0.3 and len(s)<w: s=b' '*random.randint(0,w-len(s))+s
    return s+b' '*(w-len(s))
kinds=['text','text','text','text','digits','digits','digits','digits','rel','text','date']
recs=[]
for i in range(120):
    if i%10==9:
        kk=['any']*11
    else:
        kk=kinds
    rec=b''.join(field(w,k) for w,k in zip(W,kk))
    assert len(rec)==174
    recs.append(rec)
# identical records (occurrences), a blank one, a long comment
recs.insert(5, recs[3]); recs.insert(40, recs[3]); recs.insert(41, recs[10])
recs.append(b' '*174)
recs.append((b'X'*35)+(b';'*25)+(b'\\'*14)+b'IL'+b'12345'+b'217'+b'555'+b'1234'+b'FRIEND  '+(b'\xe1,'*32+b'\xfe')+b'03-03-1995')
sys.stdout.buffer.write(b''.join(recs)+b'PARTIAL')
