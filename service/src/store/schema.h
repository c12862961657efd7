// The tables, brought up to date on every start: each step of the list runs once, in order, and
// PRAGMA user_version remembers how many have run.
#pragma once

#include "store/database.h"

namespace quenta::service {

Status Migrate(Database& database);

}  // namespace quenta::service
