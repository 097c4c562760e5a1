// Checks that a statement fails with the exception and the message the user would read.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Fails the test when the statement returns, or throws the type with another message; an
// exception of another type fails it as well, by escaping the test.
#define EXPECT_THROW_MSG(statement, exception_type, message)                    \
  do {                                                                          \
    try {                                                                       \
      statement;                                                                \
      ADD_FAILURE() << #statement " returned instead of throwing";              \
    } catch (const exception_type& error) {                                     \
      EXPECT_EQ(std::string(error.what()), std::string(message)) << #statement; \
    }                                                                           \
  } while (false)
