// Fuzzes the grid-style file: arbitrary bytes as "GridStyle.Xml" of the
// program folder, loaded (and repaired and written back) as at start-up,
// then every style read as the stock list and the column dialog read it.
// Crashes, sanitizer reports and broken rules are findings:
//   - after a load each of the six system styles is there, with 58 columns;
//   - loading the repaired file again gives the same document (the repair
//     is complete in one pass).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "views/GridStyles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qa::fuzz::ClearProgramFolder();
  (void)qa::fuzz::WriteProgramFile(qa::kGridStyleFileName, data, size);

  qa::TXMLGridStyleDataSet& doc = qa::LoadProcessGridStyles(qa::fuzz::ProgramFolder(), nullptr);
  for (int i = 0; i < qa::kSystemGridStyles; ++i) {
    const qa::TXMLGridStyleNode style = doc.FindStyle(qa::SystemGridStyleName(i));
    if (!style || style.ColumnCount() != qa::kGridColumnKinds) std::abort();
  }
  const std::string repaired = doc.Text();

  for (int i = 0; i < doc.StyleCount(); ++i) {
    const qa::TXMLGridStyleNode style = doc.GetStyle(i);
    (void)style.GetRecords();
    (void)doc.IndexOfStyle(style.Name());
    (void)style.IndexOfColumnName("收盘价");
    (void)style.FindColumnByDataColIndex(0);
  }

  // The file the load wrote back is what the next start reads.
  qa::TXMLGridStyleDataSet& again = qa::LoadProcessGridStyles(qa::fuzz::ProgramFolder(), nullptr);
  if (again.Text() != repaired) std::abort();
  qa::FreeProcessGridStyles();
  return 0;
}
