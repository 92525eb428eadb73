// Everything a user of the ZSL language needs: values, declarations,
// statements and blocks, the interpreter and the parser.
#pragma once

#include "ZSLBlock.h"
#include "ZSLDeclaration.h"
#include "ZSLInterpreter.h"
#include "ZSLParser.h"
#include "ZSLValue.h"
