/*
 * Checks that the name lies 30 bytes into the find record.
 */
#include <gtest/gtest.h>

#include "pc/dos.h"

TEST(Skeleton, FindRecordHasTheDosLayout) { EXPECT_EQ(offsetof(dos::ffblk, ff_name), 30u); }
