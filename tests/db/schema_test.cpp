#include "support/test_database.h"

#include <gtest/gtest.h>

TEST(Schema, Placeholder) { testsupport::TestDatabase database; }
