// The search rule that the SEARCH menu and maplecards-file find share.
#include "records/search_rule.h"

namespace records {

RecordTest SearchTest(SearchField field, std::string_view typed) {
  switch (field) {
    case SearchField::kNameField:
      return {kPayee, StoredText(typed)};
    case SearchField::kStreetField:
      return {kAddress, StoredText(typed)};
    case SearchField::kCityField:
      return {kCity, StoredText(typed)};
    case SearchField::kStateField:
      return {kState, StoredText(typed)};
    case SearchField::kZipField:
      return {kZip, std::string(typed)};
    case SearchField::kAreaField:
      return {kArea, std::string(typed)};
    case SearchField::kFriendRelation:
      return {kRelation, std::string(kFriend), true};
    case SearchField::kBusinessRelation:
      break;
  }
  return {kRelation, std::string(kBusiness), true};
}

}  // namespace records
