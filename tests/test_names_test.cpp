// CTest and test history name every case by what gtest prints for it: a parameterised case
// without a name generator and a printer shows up as an index and raw bytes that change per build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace td {
namespace {

TEST(TestNames, EveryParameterisedCaseIsNamedAndPrintedReadably) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            if (!info.value_param()) continue;
            const std::string full = std::string(suite.name()) + "." + info.name();
            const std::string value = info.value_param();
            EXPECT_EQ(value.find("-byte object <"), std::string::npos) << full << " prints as " << value;
            const std::string name = info.name();
            const std::string last = name.substr(name.rfind('/') + 1);
            EXPECT_FALSE(std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); }))
                << full << " is named by its index";
        }
    }
}

}  // namespace
}  // namespace td
