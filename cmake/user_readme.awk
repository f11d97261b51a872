# The README for users, from the project's README: every section but those on building, installing
# and developing from the source tree. Writes to the file `out`.
BEGIN { keep = 1 }
/^## / { keep = $0 !~ /^## (Set-up on a fresh Debian machine|Installing the programs|For developers)$/ }
keep { print > out }
