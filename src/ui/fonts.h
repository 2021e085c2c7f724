// The program's sans-serif font, kept with the pages on paper (the paper
// floor) so that the report drawn without widgets uses the same face.
#pragma once

#include "paper/fonts.h"
