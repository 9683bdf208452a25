#pragma once
// Names a server may send that no person would enter, for the tests and benchmarks that check the
// screens stay usable with them.

#include <QString>

namespace velmora::fake {

class DataStore;

// Every record of the tenant's collection gets, in `field`, a name of `mark`, the collection's
// name and the record's position, followed by enough "x" to make it `size` characters long.
void giveHugeNames(DataStore& store, int tenantId, const QString& collection, const QString& field,
                   const QString& mark, qsizetype size);

// Names of a megabyte wherever the tabs show one: appointments, rooms and their overlays, folders,
// documents and templates, key sets, projects with their structures and articles.
void giveHugeNamesOnEveryTab(DataStore& store, int tenantId, const QString& mark);

}  // namespace velmora::fake
