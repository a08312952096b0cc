/*
 * Checks that 1000 generated ids are well formed and all different.
 */
#include "platform/core/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace Quorlin::Platform;

TEST(Uuid, IsARandomVersion4InItsCanonicalForm) {
    // The third group starts with the version, 4, and the fourth with 8, 9, a or b, whose top bits
    // are 10.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = Uuid::NewString();
        ASSERT_EQ(id.size(), 36u);
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}
