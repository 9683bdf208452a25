#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// The four levels of the booking hierarchy: project, structure, segment, article.

struct ProjectModel {
  int64_t id = 0;
  QString name;

  bool operator==(const ProjectModel&) const = default;
};

struct ProjectStructureModel {
  int64_t id = 0;
  QString name;
  int64_t projectId = 0;

  bool operator==(const ProjectStructureModel&) const = default;
};

struct ProjectSegmentModel {
  int64_t id = 0;
  QString name;
  int64_t projectStructureId = 0;

  bool operator==(const ProjectSegmentModel&) const = default;
};

// The article decides what an entry is: its two code texts classify it as productive or
// unproductive work, holiday or absence.
struct ProjectArticleModel {
  int64_t id = 0;
  QString name;
  int64_t projectStructureId = 0;
  int64_t projectSegmentId = 0;
  QString txtSysProductiv;
  QString txtSysWorktype;

  bool operator==(const ProjectArticleModel&) const = default;
};

}  // namespace velmora
