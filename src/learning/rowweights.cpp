#include "learning/rowweights.h"
