#include "number_text.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) {}
