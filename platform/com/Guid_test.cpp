/*
 * Checks the GUID text conversions in both directions, and that near misses of the braced form are
 * refused.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include "platform/com/OAIdl.h"

namespace {

TEST(Guid, FormatsAndParsesTheRegistryForm) {
  EXPECT_EQ(platform::GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
  constexpr GUID kClass = {0x535A0510, 0x97AF, 0x4477, {0x83, 0xEA, 0x9D, 0xEE, 0x10, 0x0C, 0xF9, 0x1E}};
  // Mixed case on input; the upper-case output below shows that the input's case is not kept.
  auto parsed = platform::GuidFromString("{535a0510-97AF-4477-83ea-9DEE100CF91E}");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(IsEqualGUID(*parsed, kClass));
  EXPECT_EQ(platform::GuidToString(*parsed), "{535A0510-97AF-4477-83EA-9DEE100CF91E}");
}

TEST(Guid, RejectsEverythingButTheBracedForm) {
  // The fifth text lacks the first dash but is still 38 characters long, so the dash check must
  // catch it.
  for (const char* text : {"", "535A0510-97AF-4477-83EA-9DEE100CF91E",
                           "{535A0510-97AF-4477-83EA-9DEE100CF91E", "{535A0510-97AF-4477-83EA-9DEE100CF91G}",
                           "{535A051097AF-4477-83EA-9DEE100CF91E0}", "{535A0510-97AF-4477-83EA-9DEE100CF91E} ",
                           "{+35A0510-97AF-4477-83EA-9DEE100CF91E}"}) {
    EXPECT_FALSE(platform::GuidFromString(text).has_value()) << text;
  }
}

}  // namespace
