// Everything the program keeps for the whole run: switches, record buffer, hits, port, menus.
#pragma once

#include "app/switches.h"
#include "menu/menu_table.h"
#include "menu/pull_down.h"
#include "modem/modem_port.h"
#include "records/address_file.h"
#include "search/search_records.h"

namespace app {

struct AppState {
  Switches switches;
  records::RecordState records;
  search::SearchState search;
  modem::ModemState modem;
  menu::MenuTable menuTable;
  menu::MenuSettings menuSettings;
  menu::MenuChoice choice;
};

}  // namespace app
