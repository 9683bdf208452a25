#pragma once

#include <QString>

namespace velmora {

// What a search looks at. `all` stands for the three others together. The numbers are the
// category's index, as the backend and the stored history know it.
enum class SearchCategory { all = 0, persons = 1, events = 2, documents = 3 };

// The enumerator's name ("all", "persons", ...), for logs and text forms.
QString searchCategoryName(SearchCategory category);

}  // namespace velmora
