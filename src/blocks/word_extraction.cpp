#include "blocks/word_extraction.h"
