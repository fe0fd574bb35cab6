// A feature may use the layers below it.
#include "api/ApiClient.h"
#include "store/SettingsStore.h"
