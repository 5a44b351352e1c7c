#pragma once
// A fatal error ends the process with `status` and writes `text` on standard output; the
// death test reads standard error, so the output goes there.
#include <gtest/gtest.h>
#include <unistd.h>

#define EXPECT_FATAL(statement, status, text) \
  EXPECT_EXIT(                                \
      {                                       \
        dup2(2, 1);                           \
        statement;                            \
      },                                      \
      testing::ExitedWithCode(status), text)
