#include "ZSLTestSupport.h"
#include <gtest/gtest.h>
