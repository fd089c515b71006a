// The registered Orvane3.dll used across apartments: its objects live in single-threaded
// apartments, so a client in another apartment reaches them through oleaut32's universal
// marshaller, which finds the type library through the registry.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "Orvane3_h.h"

namespace {

// What a few calls through `luces` answered. The map is of size 0, so nothing is ever painted: a
// map pointer passed to another apartment is marshalled as one long, a copy that does not outlive
// the call, and painting through it would write into freed memory.
struct Answers {
  HRESULT hr = E_FAIL;
  BYTE before = 0, after = 1;
  LONG id = -1, count = -1, index = 0;
};

Answers UseLights(ILucesManager* luces) {
  Answers a;
  LONG map = 0;
  a.hr = luces->Iniciar(4, &map, 0);
  if (SUCCEEDED(a.hr)) a.hr = luces->get_NeedUpdateLights(&a.before);
  if (SUCCEEDED(a.hr)) a.hr = luces->LightsUpdated();
  if (SUCCEEDED(a.hr)) a.hr = luces->get_NeedUpdateLights(&a.after);
  if (SUCCEEDED(a.hr)) a.hr = luces->Crear(5, 6, 255, 128, 7, 4, 200, 1, 0, 24, &a.id);
  if (SUCCEEDED(a.hr)) a.hr = luces->Count(&a.count);
  if (SUCCEEDED(a.hr)) a.hr = luces->Find(3, &a.index);
  return a;
}

void ExpectLightAnswers(const Answers& a) {
  EXPECT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.before, 1);  // set by Iniciar, cleared by LightsUpdated: the calls reach one object
  EXPECT_EQ(a.after, 0);
  EXPECT_EQ(a.id, 0);  // no light outside the map
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.index, -1);
}

// Runs `work` on a thread of its own in an apartment of kind `model` while this thread keeps its
// apartment's messages flowing (calls into this apartment's objects arrive as messages).
// False when the thread had not ended after half a minute.
bool RunInOtherApartment(DWORD model, const std::function<void()>& work) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    if (SUCCEEDED(CoInitializeEx(nullptr, model))) {
      work();
      CoUninitialize();
    } else {
      ADD_FAILURE() << "CoInitializeEx failed";
    }
    SetEvent(done);
  });
  const ULONGLONG deadline = GetTickCount64() + 30000;
  bool ended = false;
  while (!ended && GetTickCount64() < deadline) {
    const DWORD w = MsgWaitForMultipleObjects(1, &done, FALSE, 1000, QS_ALLINPUT);
    if (w == WAIT_OBJECT_0) {
      ended = true;
    } else if (w == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  }
  if (ended) {
    worker.join();
  } else {
    worker.detach();  // still blocked in a call: the test has failed either way
  }
  CloseHandle(done);
  return ended;
}

class Orvane3Apartments : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(Orvane3Apartments, TypeLibraryLoadsFromTheRegistryInEveryLocale) {
  const LCID locales[] = {0, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, 0x0409, 0x040A, 0x0C0A};
  for (LCID lcid : locales) {
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadRegTypeLib(LIBID_Orvane3Lib, 1, 0, lcid, &lib), S_OK) << "locale " << std::hex << lcid;
    if (lib != nullptr) lib->Release();
  }
}

TEST_F(Orvane3Apartments, CreatedFromAMultithreadedApartment) {
  Answers a;
  ASSERT_TRUE(RunInOtherApartment(COINIT_MULTITHREADED, [&] {
    ILucesManager* luces = nullptr;
    a.hr = CoCreateInstance(CLSID_LucesManager, nullptr, CLSCTX_INPROC_SERVER, IID_ILucesManager,
                            reinterpret_cast<void**>(&luces));
    if (SUCCEEDED(a.hr)) {
      a = UseLights(luces);
      luces->Release();
    }
  }));
  ExpectLightAnswers(a);
}

TEST_F(Orvane3Apartments, CallsMarshalledToAnotherApartment) {
  ILucesManager* luces = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_LucesManager, nullptr, CLSCTX_INPROC_SERVER, IID_ILucesManager,
                             reinterpret_cast<void**>(&luces)),
            S_OK);
  for (DWORD model : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
    IStream* stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ILucesManager, luces, &stream), S_OK);
    Answers a;
    ILucesManager* seen = nullptr;
    ASSERT_TRUE(RunInOtherApartment(model, [&] {
      ILucesManager* proxy = nullptr;
      a.hr = CoGetInterfaceAndReleaseStream(stream, IID_ILucesManager, reinterpret_cast<void**>(&proxy));
      if (SUCCEEDED(a.hr)) {
        seen = proxy;
        a = UseLights(proxy);
        proxy->Release();
      }
    }));
    EXPECT_NE(seen, luces) << "the other apartment must get a proxy, not the object";
    ExpectLightAnswers(a);
    // The calls reached the object itself.
    BYTE pending = 1;
    EXPECT_EQ(luces->get_NeedUpdateLights(&pending), S_OK);
    EXPECT_EQ(pending, 0);
  }
  luces->Release();
}

}  // namespace
