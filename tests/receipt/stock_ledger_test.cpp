#include "support/test_database.h"

#include <gtest/gtest.h>

TEST(StockLedger, Placeholder) { testsupport::TestDatabase database; }
