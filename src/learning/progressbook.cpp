#include "learning/progressbook.h"
