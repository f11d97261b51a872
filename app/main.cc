// Program entry: hands the command line to the app.
int main() { return 0; }
