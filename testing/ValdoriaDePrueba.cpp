// A small Windows program standing in for the game in the tests of the Windows build: it leaves
// "iniciado.txt" in the folder it was started in, with the number of arguments it got.
#include <cstdio>

int main(int argc, char**) {
  std::FILE* out = std::fopen("iniciado.txt", "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "%d\n", argc - 1);
  return std::fclose(out) == 0 ? 0 : 1;
}
