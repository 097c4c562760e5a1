/*
 * Runs one straight sequence in which console lines bracket the reset and the load, so the trace
 * shows how far it got.
 */
#include "search/initialise.h"

#include "search/console.h"
#include "search/criteria.h"

namespace maladies {

void Initialise(DiseaseStore& store, SearchCriteria& criteria, Console& console,
                const std::filesystem::path& file) {
  console.WriteNumberLine("", criteria.bodyPart);
  console.WriteNumberLine("", criteria.linkType);
  console.WriteNumberLine("", criteria.system);
  console.WriteLine(criteria.nameText);
  console.WriteLine("Le programme est initialise");
  // Comes after the writes above, which would otherwise show the defaults.
  ResetCriteria(criteria);
  LoadDiseaseFile(store, file);
  console.WriteLine("Les maladies sont enregistrees");
}

}  // namespace maladies
