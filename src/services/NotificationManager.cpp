#include "services/NotificationManager.h"
