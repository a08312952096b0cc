// The throw-away PostgreSQL cluster of a test process ends with the process's tests.
#include "tests/support/PgCluster.h"

#include <gtest/gtest.h>

namespace {

class PgEnvironment : public ::testing::Environment {
public:
    void TearDown() override { QuorlinTest::PgCluster::StopShared(); }
};

[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PgEnvironment);

} // namespace
