// libOrvane3.so as a client sees it: the export set, the class objects and objects with their
// creation, counting, querying and aggregation rules, and the unload decision.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "testing/Orvane3TestLibrary.h"

namespace orvane3 {
namespace {

using testing::Library;

// Traits that let DynamicSymbolsOf be written once for both word sizes, whose header, section and
// symbol records differ in size and field order.
struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Shdr = Elf32_Shdr;
  using Sym = Elf32_Sym;
  static unsigned Bind(unsigned char info) { return ELF32_ST_BIND(info); }
};
struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Shdr = Elf64_Shdr;
  using Sym = Elf64_Sym;
  static unsigned Bind(unsigned char info) { return ELF64_ST_BIND(info); }
};

// The names defined in the dynamic symbol table of an ELF file of class E.
template <class E>
std::set<std::string> DynamicSymbolsOf(const std::string& file) {
  std::set<std::string> names;
  // A file too short for the header, or one that was never read, gives an empty set, which then
  // fails the comparison with the expected names.
  if (file.size() < sizeof(typename E::Ehdr)) return names;
  typename E::Ehdr eh;
  // Records are copied out with memcpy because bytes inside a string carry no alignment guarantee
  // for the ELF types.
  std::memcpy(&eh, file.data(), sizeof eh);
  // Copies section header i, found by the stride the file itself states: with e_shoff 1000 and
  // e_shentsize 64, header 3 starts at 1000 + 3 * 64 = 1192.
  auto section = [&](size_t i) {
    typename E::Shdr sh;
    std::memcpy(&sh, file.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    typename E::Shdr sh = section(i);
    if (sh.sh_type != SHT_DYNSYM) continue;
    // For a dynamic symbol table, sh_link is the index of the string table that its st_name
    // offsets refer to.
    typename E::Shdr strtab = section(sh.sh_link);
    for (size_t k = 0; k < sh.sh_size / sizeof(typename E::Sym); ++k) {
      typename E::Sym sym;
      std::memcpy(&sym, file.data() + sh.sh_offset + k * sizeof sym, sizeof sym);
      // Undefined entries are imports and local ones are invisible to other modules, so neither is
      // an export. The reserved null symbol at index 0 is undefined too and drops out here.
      if (sym.st_shndx == SHN_UNDEF || E::Bind(sym.st_info) == STB_LOCAL) continue;
      // Names in a string table end in a zero byte, so the start address alone is enough to build
      // the string.
      names.insert(file.data() + strtab.sh_offset + sym.st_name);
    }
  }
  return names;
}

// The names defined in the library's dynamic symbol table, for a 32- or 64-bit build.
std::set<std::string> DynamicSymbols(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The class byte sits at index EI_CLASS, so the file must be longer than that before it is read.
  // A path that cannot be opened reads as an empty string and ends here.
  if (file.size() <= EI_CLASS) return {};
  return file[EI_CLASS] == ELFCLASS32 ? DynamicSymbolsOf<Elf32>(file) : DynamicSymbolsOf<Elf64>(file);
}

const std::set<std::string> kServerExports = {"DllGetClassObject", "DllCanUnloadNow",
                                              "DllRegisterServer", "DllUnregisterServer"};
// Exports outside the COM entry points. Adding or removing one means changing this set and the
// count in the test below.
const std::set<std::string> kPlainExports = {
    "slerp", "getCompilationDate", "lerp2", "Init_Particles", "Update_Particles", "partToBox",
    "IniciarIndexbuffer", "Xor_Bytes_BA", "AMalloc", "AFree", "ReadFloat", "ReadLong",
    "ReadInteger", "ReadByte", "PeekFloat", "PeekLong", "PeekInteger", "PeekByte", "WriteFloat",
    "WriteLong", "WriteInteger", "WriteByte", "msSetPuntero", "msGetPuntero", "msSetCursor",
    "msGetCursor", "msReadFloat", "msReadLong", "msReadInteger", "msReadByte", "msPeekFloat",
    "msPeekLong", "msPeekInteger", "msPeekByte", "msWriteFloat", "msWriteLong", "msWriteInteger",
    "msWriteByte"};

TEST(Orvane3Exports, TheDynamicSymbolTableHoldsExactlyTheExports) {
  std::set<std::string> expected = kServerExports;
  // Guards the list itself: a name typed twice collapses in the set and would bring the size below
  // 38.
  EXPECT_EQ(kPlainExports.size(), 38u);
  expected.insert(kPlainExports.begin(), kPlainExports.end());
  // Set equality works in both directions: a missing export fails, and so does an internal
  // function that became visible by accident.
  EXPECT_EQ(DynamicSymbols(ORVANE3_LIBRARY), expected);
  Library lib;
  for (const std::string& name : expected) EXPECT_NE(lib.Symbol(name.c_str()), nullptr) << name;
  // These two names must not resolve; the lookup confirms through the loaded library what the
  // symbol table comparison says.
  EXPECT_EQ(lib.Symbol("CLerp"), nullptr);
  EXPECT_EQ(lib.Symbol("CalcularNormal"), nullptr);
}

// The exported names are the library's functions, called the way a client calls them.
TEST(Orvane3Exports, PlainFunctionsWorkThroughTheirExports) {
  Library lib;
  auto lerp2 = reinterpret_cast<void (*)(uint8_t*, const uint8_t*, const uint8_t*, uint8_t)>(lib.Symbol("lerp2"));
  ASSERT_NE(lerp2, nullptr);
  // Lerp4 (bytes) and Lerp44 (colours) bind the same entry and give the same bytes.
  uint8_t a[4] = {0, 100, 200, 255}, b[4] = {255, 255, 255, 255}, r[4];
  lerp2(r, a, b, 128);
  // The expected bytes fit (a * 127 + b * 128) / 256 rounded down: 100 gives (12700 + 32640) / 256
  // = 177, and 255 with 255 gives 254, so even equal inputs lose one.
  EXPECT_EQ(std::vector<uint8_t>(r, r + 4), (std::vector<uint8_t>{127, 177, 226, 254}));
  int32_t ca, cb, cr;
  // The same bytes are moved into integers and compared as bytes again, so the check does not
  // depend on byte order.
  std::memcpy(&ca, a, 4);
  std::memcpy(&cb, b, 4);
  lerp2(reinterpret_cast<uint8_t*>(&cr), reinterpret_cast<uint8_t*>(&ca), reinterpret_cast<uint8_t*>(&cb), 128);
  EXPECT_EQ(std::memcmp(&cr, r, 4), 0);

  auto set = reinterpret_cast<void (*)(intptr_t)>(lib.Symbol("msSetPuntero"));
  auto get = reinterpret_cast<intptr_t (*)()>(lib.Symbol("msGetPuntero"));
  auto cursor = reinterpret_cast<int32_t (*)()>(lib.Symbol("msGetCursor"));
  auto write_long = reinterpret_cast<void (*)(int32_t)>(lib.Symbol("msWriteLong"));
  auto read_long = reinterpret_cast<int32_t (*)(intptr_t*)>(lib.Symbol("ReadLong"));
  ASSERT_TRUE(set && get && cursor && write_long && read_long);
  int32_t block[2] = {0, 0};
  set(reinterpret_cast<intptr_t>(block));  // a 64-bit address travels whole
  // Writing moves the cursor by the four bytes of a long while the base pointer stays, hence
  // msGetPuntero still gives the block and msGetCursor gives 4.
  write_long(-123456);
  EXPECT_EQ(get(), reinterpret_cast<intptr_t>(block));
  EXPECT_EQ(cursor(), 4);
  intptr_t pt = reinterpret_cast<intptr_t>(block);
  // ReadLong takes the address of the caller's pointer and advances it past the value, so pt ends
  // one int32_t further on. It works on pt, not on the cursor used by the ms functions.
  EXPECT_EQ(read_long(&pt), -123456);
  EXPECT_EQ(pt, reinterpret_cast<intptr_t>(block + 1));

  auto date = reinterpret_cast<void (*)(char*)>(lib.Symbol("getCompilationDate"));
  char text[32];
  // The filler makes the length check meaningful: strlen can only give 20 if the function itself
  // wrote the terminating zero at index 20.
  std::memset(text, 'x', sizeof text);
  date(text);
  EXPECT_EQ(std::strlen(text), 20u);
}

// Pairs a class with its own interface so that the same rules are run against both classes; the
// name labels a failure.
struct ClassCase {
  const CLSID* clsid;
  const IID* iid;
  const char* name;
};
const ClassCase kClasses[] = {{&CLSID_Terreno, &IID_ITerreno, "Terreno"},
                              {&CLSID_LucesManager, &IID_ILucesManager, "LucesManager"}};

TEST(Orvane3ClassObjects, AreKeptAndTheirExtraReferencesLockTheLibrary) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    Library lib;
    // Nothing has been requested yet, so the lock count must start at 0.
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);
    IClassFactory* first = nullptr;
    ASSERT_EQ(lib.GetClassObject(*c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);  // count 2: the library's own and ours
    IUnknown* second = nullptr;
    ASSERT_EQ(lib.GetClassObject(*c.clsid, IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    // The count is shared by both pointers: 1 for the library, 2 with first, 3 with second, and
    // this AddRef makes 4.
    EXPECT_EQ(first->AddRef(), 4u);
    EXPECT_EQ(first->Release(), 3u);
    EXPECT_EQ(second->Release(), 2u);
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    // The lock taken here is separate from the reference count, so it must outlast the release
    // that follows.
    EXPECT_EQ(first->LockServer(1), S_OK);
    EXPECT_EQ(first->Release(), 1u);  // back to the library's own reference
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);  // the LockServer still holds it
    IClassFactory* again = nullptr;
    ASSERT_EQ(lib.GetClassObject(*c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&again)), S_OK);
    // The same address comes back although the client had given up its last reference: the
    // library's own reference kept the class object alive.
    EXPECT_EQ(again, first);
    // Removes the explicit lock, leaving only the extra reference in again; its release brings the
    // lock count to 0.
    EXPECT_EQ(again->LockServer(0), S_OK);
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);
  }
}

TEST(Orvane3ClassObjects, AnswerOnlyTheirOwnClassesAndInterfaces) {
  Library lib;
  constexpr GUID kOther = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  struct Case {
    const CLSID* clsid;
    const IID* iid;
    HRESULT hr;
  };
  // An interface identifier is not accepted as a class, and a class object refuses the interfaces
  // that belong to the objects it creates, even its own class's.
  const Case cases[] = {
      {&kOther, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      {&IID_ITerreno, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      {&CLSID_Terreno, &IID_IDispatch, E_NOINTERFACE},
      {&CLSID_LucesManager, &IID_ILucesManager, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    // Starts non-null, so the null check below proves that the failing call cleared it.
    void* out = &lib;
    EXPECT_EQ(lib.GetClassObject(*c.clsid, *c.iid, &out), c.hr);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(lib.GetClassObject(CLSID_Terreno, IID_IClassFactory, nullptr), E_POINTER);
  // A refused request must leave no reference behind, or the library could never be unloaded.
  EXPECT_EQ(lib.CanUnloadNow(), S_OK);
}

// An outer object that counts what the aggregated object sends to it.
class Outer final : public IUnknown {
 public:
  virtual ~Outer() = default;
  // Answers IUnknown only, and counts each query so that a test can tell whether a call was passed
  // on to the outer object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    ++queries;
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  // Never deletes: the tests keep the object on the stack, and its starting count of 1 stands for
  // that owner.
  ULONG STDMETHODCALLTYPE Release() override { return --count; }
  ULONG count = 1;
  int queries = 0;
};

TEST(Orvane3Creation, FollowsTheFactoryRules) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    Library lib;
    IClassFactory* factory = nullptr;
    ASSERT_EQ(lib.GetClassObject(*c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    Outer outer;
    void* out = &outer;
    EXPECT_EQ(factory->CreateInstance(nullptr, *c.iid, nullptr), E_POINTER);
    // Aggregation is allowed only when the first interface asked for is IUnknown, since the outer
    // object needs the inner one's own IUnknown to control it. Asking for the class's interface
    // must therefore fail.
    EXPECT_EQ(factory->CreateInstance(&outer, *c.iid, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    out = &outer;
    // Here aggregation is not the obstacle but the interface: the objects do not offer
    // IClassFactory, and the failed creation must not leave one behind.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The refused aggregation took no reference on the outer object.
    EXPECT_EQ(outer.count, 1u);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);  // nothing was left alive
  }
}

TEST(Orvane3Objects, QueryAndCountAsOneInterface) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    Library lib;
    IUnknown* unknown = lib.Create<IUnknown>(*c.clsid, IID_IUnknown);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    void* dispatch = nullptr;
    void* own = nullptr;
    void* other = &lib;
    ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, &dispatch), S_OK);
    ASSERT_EQ(unknown->QueryInterface(*c.iid, &own), S_OK);
    // One address serves IDispatch and the class's interface, and the next check adds IUnknown, so
    // any of the three pointers can release references taken through another.
    EXPECT_EQ(dispatch, own);
    EXPECT_EQ(static_cast<void*>(unknown), own);
    EXPECT_EQ(unknown->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(unknown->QueryInterface(IID_ITypeInfo, &other), E_NOINTERFACE);
    EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Creation counts 1 and the two successful queries make 3, so this gives 4; the failed
    // queries, including the one with a null pointer, must add nothing.
    EXPECT_EQ(unknown->AddRef(), 4u);
    EXPECT_EQ(unknown->Release(), 3u);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(unknown->Release(), 1u);
    // The one remaining reference is enough to keep the library loaded.
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(unknown->Release(), 0u);  // destroyed
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);
  }
}

TEST(Orvane3Objects, AnAggregatedObjectSendsItsInterfacesIUnknownToTheOuterObject) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    Library lib;
    IClassFactory* factory = nullptr;
    ASSERT_EQ(lib.GetClassObject(*c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    Outer outer;
    IUnknown* inner = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    // The factory goes early so that the later unload checks depend on the aggregated object
    // alone.
    factory->Release();
    EXPECT_EQ(outer.count, 1u);  // the aggregate does not count its outer object

    IUnknown* self = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)), S_OK);
    EXPECT_EQ(self, inner);
    // The inner IUnknown keeps a count of its own: 1 from creation, 2 after the query, 1 again
    // here. The outer object is not touched.
    EXPECT_EQ(inner->Release(), 1u);

    IDispatch* iface = nullptr;
    ASSERT_EQ(inner->QueryInterface(*c.iid, reinterpret_cast<void**>(&iface)), S_OK);
    // The interface pointer must differ from the inner IUnknown because the two behave
    // differently: one delegates to the outer object, the other does not.
    EXPECT_NE(static_cast<void*>(iface), static_cast<void*>(inner));
    EXPECT_EQ(outer.count, 2u);  // counted on the outer object
    IUnknown* via = nullptr;
    ASSERT_EQ(iface->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&via)), S_OK);
    EXPECT_EQ(via, &outer);
    // Only the query made through iface reached the outer object; those made through inner were
    // answered by the aggregate itself.
    EXPECT_EQ(outer.queries, 1);
    // The returned values are the outer object's: 1 at the start, 2 with iface, 3 with via, 4 now.
    EXPECT_EQ(iface->AddRef(), 4u);
    EXPECT_EQ(iface->Release(), 3u);
    // Both references are given back while inner still lives, because iface points into the
    // aggregated object and is invalid once that is destroyed.
    via->Release();
    iface->Release();
    EXPECT_EQ(outer.count, 1u);

    void* other = &lib;
    EXPECT_EQ(inner->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    // The inner count alone decides the lifetime, so this release destroys the object and unlocks
    // the library.
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);
  }
}

TEST(Orvane3Objects, ATypeDescriptionHeldByTheClientLocksTheLibrary) {
  Library lib;
  auto* object = lib.Create<ITerreno>(CLSID_Terreno, IID_ITerreno);
  ASSERT_NE(object, nullptr);
  UINT count = 0;
  EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  // Each class has one type description, so index 0 is the only valid one and 1 is already out of
  // range.
  EXPECT_EQ(object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  ASSERT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
  // With the object gone, the S_FALSE that follows can come only from the type description still
  // held.
  object->Release();
  EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
  // Written in lower case on purpose: the lookup must ignore case and still find SombrearMapaHQ,
  // identifier 6 in the interface's table. The string is a local because LPOLESTR points to
  // writable characters.
  std::u16string name = u"sombrearmapahq";
  LPOLESTR names[] = {name.data()};
  MEMBERID id = 0;
  EXPECT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
  EXPECT_EQ(id, 6);
  // The description supports name lookup but not function descriptions; the call is refused even
  // though its output pointer is null.
  EXPECT_EQ(info->GetFuncDesc(0, nullptr), E_NOTIMPL);
  info->Release();
  EXPECT_EQ(lib.CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace orvane3
