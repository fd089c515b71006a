// A Windows program that does nothing: the benchmark of Updater.exe times it for the start and
// end of a process under Wine.
int main() { return 0; }
