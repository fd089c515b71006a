/* A C client of the library's plain functions, as the game declares them: each found by name with
 * GetProcAddress and called as standard-call. Every call goes through CallStdcall, which measures
 * the stack pointer around it: a callee that does not pop its own arguments leaves it moved.
 *   orvane3_plain_client.exe PATH\Orvane3.dll      exit status 0 when every check holds */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* uint32_t CallStdcall(fn, args, count, returnsFloat, *delta, *floatResult): pushes the 32-bit
 * arguments, calls fn, stores in *delta how far the stack pointer moved over the call (0 when the
 * callee popped its arguments) and puts it back; a float result is taken off the x87 stack. */
uint32_t CallStdcall(const void* fn, const uint32_t* args, int count, int returnsFloat, int32_t* delta,
                     float* floatResult);
__asm__(
    ".globl _CallStdcall\n"
    "_CallStdcall:\n"
    "  push %ebp\n"
    "  mov %esp, %ebp\n"
    "  push %esi\n"
    "  push %edi\n"
    "  push %ebx\n"
    "  mov 12(%ebp), %edi\n"
    "  mov 16(%ebp), %ecx\n"
    "  mov %esp, %esi\n"
    "1:\n"
    "  test %ecx, %ecx\n"
    "  jz 2f\n"
    "  dec %ecx\n"
    "  push (%edi,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  mov %esp, %ecx\n"
    "  sub %esi, %ecx\n"
    "  mov %esi, %esp\n"
    "  mov 24(%ebp), %edx\n"
    "  mov %ecx, (%edx)\n"
    "  cmpl $0, 20(%ebp)\n"
    "  je 3f\n"
    "  mov 28(%ebp), %edx\n"
    "  fstps (%edx)\n"
    "3:\n"
    "  pop %ebx\n"
    "  pop %edi\n"
    "  pop %esi\n"
    "  pop %ebp\n"
    "  ret\n");

static HMODULE library;
static int failures;

static void Check(int ok, const char* what) {
  if (!ok) {
    printf("FALLO: %s\n", what);
    ++failures;
  }
}

static uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

static uint32_t Address(const void* p) { return (uint32_t)(uintptr_t)p; }

/* Calls export `name` with `count` arguments; checks that it exists and pops them. */
static uint32_t Call(const char* name, const uint32_t* args, int count, float* floatResult) {
  FARPROC fn = GetProcAddress(library, name);
  int32_t delta = 0;
  float ignored = 0.0f;
  uint32_t r;
  if (fn == NULL) {
    printf("FALLO: no se encuentra %s\n", name);
    ++failures;
    return 0;
  }
  r = CallStdcall((const void*)fn, args, count, floatResult != NULL, &delta, floatResult ? floatResult : &ignored);
  if (delta != 0) {
    printf("FALLO: %s deja la pila movida %ld bytes\n", name, (long)delta);
    ++failures;
  }
  return r;
}

#define CALL(name, ...)                                                      \
  __extension__({                                                                      \
    const uint32_t a_[] = {0, __VA_ARGS__};                                  \
    Call(name, a_ + 1, (int)(sizeof a_ / sizeof a_[0]) - 1, NULL);           \
  })
#define CALL_FLOAT(name, out, ...)                                           \
  do {                                                                       \
    const uint32_t a_[] = {0, __VA_ARGS__};                                  \
    Call(name, a_ + 1, (int)(sizeof a_ / sizeof a_[0]) - 1, out);            \
  } while (0)

int main(int argc, char** argv) {
  static unsigned char buffer[4096], zeros[4096], stream[64];
  uint32_t pt, block;
  float f = 0.0f;
  char date[32];
  unsigned char r[4], a[4] = {0, 100, 200, 255}, b[4] = {255, 100, 0, 255};
  uint16_t indices[12];
  int32_t emitir = 0;

  if (argc != 2) return 2;
  library = LoadLibraryA(argv[1]);
  if (library == NULL) {
    printf("FALLO: LoadLibrary %s (%lu)\n", argv[1], GetLastError());
    return 1;
  }

  /* Memoria: an aligned block, numbers written and read back through a caller's variable. */
  block = CALL("AMalloc", 64, 16);
  Check(block != 0 && block % 16 == 0, "AMalloc");
  pt = block;
  CALL("WriteLong", Address(&pt), (uint32_t)-123456);
  CALL("WriteFloat", Address(&pt), Bits(2.5f));
  CALL("WriteInteger", Address(&pt), 0x7FFF);
  CALL("WriteByte", Address(&pt), 0xAB);
  Check(pt == block + 11, "Write... avanzan el puntero");
  pt = block;
  Check((int32_t)CALL("PeekLong", Address(&pt)) == -123456 && pt == block, "PeekLong");
  Check((int32_t)CALL("ReadLong", Address(&pt)) == -123456, "ReadLong");
  CALL_FLOAT("PeekFloat", &f, Address(&pt));
  Check(f == 2.5f, "PeekFloat");
  CALL_FLOAT("ReadFloat", &f, Address(&pt));
  Check(f == 2.5f && pt == block + 8, "ReadFloat");
  Check((int16_t)CALL("PeekInteger", Address(&pt)) == 0x7FFF, "PeekInteger");
  Check((int16_t)CALL("ReadInteger", Address(&pt)) == 0x7FFF, "ReadInteger");
  Check((uint8_t)CALL("PeekByte", Address(&pt)) == 0xAB, "PeekByte");
  Check((uint8_t)CALL("ReadByte", Address(&pt)) == 0xAB && pt == block + 11, "ReadByte");
  CALL("AFree", block);

  /* MStream: the library-wide stream over the caller's bytes. */
  CALL("msSetPuntero", Address(stream));
  Check(CALL("msGetPuntero") == Address(stream), "msGetPuntero");
  CALL("msWriteLong", 0x01020304);
  CALL("msWriteFloat", Bits(-0.75f));
  CALL("msWriteInteger", (uint32_t)(uint16_t)-2);
  CALL("msWriteByte", 7);
  Check(CALL("msGetCursor") == 11, "msGetCursor");
  CALL("msSetCursor", 0);
  Check(CALL("msPeekLong") == 0x01020304, "msPeekLong");
  Check(CALL("msReadLong") == 0x01020304, "msReadLong");
  CALL_FLOAT("msPeekFloat", &f);
  Check(f == -0.75f, "msPeekFloat");
  CALL_FLOAT("msReadFloat", &f);
  Check(f == -0.75f, "msReadFloat");
  Check((int16_t)CALL("msPeekInteger") == -2, "msPeekInteger");
  Check((int16_t)CALL("msReadInteger") == -2, "msReadInteger");
  Check((uint8_t)CALL("msPeekByte") == 7, "msPeekByte");
  Check((uint8_t)CALL("msReadByte") == 7 && CALL("msGetCursor") == 11, "msReadByte");

  /* Matematicas. */
  CALL_FLOAT("slerp", &f, Bits(0.25f), Bits(0.75f), Bits(0.0f));
  Check(f == 0.25f, "slerp");
  CALL("lerp2", Address(r), Address(a), Address(b), 0);
  Check(r[0] == (a[0] * 255) >> 8 && r[3] == (a[3] * 255) >> 8, "lerp2");
  CALL("IniciarIndexbuffer", 8, Address(indices));
  Check(indices[0] == 0 && indices[5] == 3 && indices[6] == 4 && indices[11] == 7, "IniciarIndexbuffer");
  memset(buffer, 0x0F, 8);
  CALL("Xor_Bytes_BA", Address(buffer), 8, 0xF0, 0x01);
  Check(buffer[0] == (0x0F ^ 0xF0 ^ 0x01) && buffer[7] == buffer[0], "Xor_Bytes_BA");
  memset(date, 0, sizeof date);
  CALL("getCompilationDate", Address(date));
  Check(strlen(date) == 20, "getCompilationDate");

  /* Particles: an empty stream moves nothing but is still a call with eight arguments. */
  CALL("Init_Particles", Bits(64.0f));
  CALL("Update_Particles", Address(zeros), Address(buffer), Bits(16.0f), Address(zeros + 512), Address(zeros + 1024),
       Address(zeros + 2048), Address(&emitir), 0);
  CALL("partToBox", Address(zeros), 0, Address(buffer));

  /* Declared by the type library but never exported. */
  Check(GetProcAddress(library, "CLerp") == NULL && GetProcAddress(library, "CalcularNormal") == NULL,
        "CLerp y CalcularNormal no existen");

  printf(failures == 0 ? "OK\n" : "%d FALLOS\n", failures);
  return failures == 0 ? 0 : 1;
}
