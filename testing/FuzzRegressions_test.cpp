// Replays every stored input of one fuzz target through the target itself: its seed corpus
// (NAME_corpus/) and every input it has ever found (NAME_regressions/), so that a fault a fuzzer
// once found stays found by the unit tests. The target's own checks trap on a failure, which
// ends this program: each input runs as a test of its own, so the failing one is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> StoredInputs() {
  std::vector<fs::path> inputs;
  for (const char* folder : {FUZZ_SEED_FOLDER, FUZZ_REGRESSION_FOLDER}) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file()) inputs.push_back(it->path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::string TestName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.parent_path().filename().string() + "_" + info.param.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + std::to_string(info.index);
}

class StoredFuzzInput : public testing::TestWithParam<fs::path> {};

TEST_P(StoredFuzzInput, PassesTheTargetsChecks) {
  std::ifstream in(GetParam(), std::ios::binary);
  ASSERT_TRUE(in) << GetParam();
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

// Named after the target, so that the inputs of every target can be told apart.
#define REPLAY_INPUTS_OF(target) \
  INSTANTIATE_TEST_SUITE_P(target, StoredFuzzInput, testing::ValuesIn(StoredInputs()), TestName)
// No stored input at all (a moved folder) fails GoogleTest's own check of an empty instantiation.
REPLAY_INPUTS_OF(FUZZ_TARGET);

}  // namespace
