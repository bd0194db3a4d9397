# The fuzz targets, one per input kind:
#   source stem | corpus folder under tests/data/fuzz | libraries | the units
#   of higher folders the target reads through (compiled into the target, so
#   the fuzz build needs no window or chart library)
set(QA_FUZZ_TARGETS
    "FrameParserFuzz|frames|qa_quote|"
    "ReplyBodyFuzz|bodies|qa_quote|"
    "SmsReplyFuzz|sms|qa_quote|app/TelMessage.cpp"
    "GridStyleFuzz|gridstyle|qa_core,pugixml::pugixml|views/GridStyles.cpp"
    "SkyLedgerFuzz|skyledger|qa_core_settings|"
    "SettingsIniFuzz|settings|qa_quote|app/TelMessage.cpp"
    "LevelStatsFuzz|levelstats|qa_quote|"
    "WebReplyFuzz|webreplies|qa_web|"
    "UpdateFramesFuzz|updateframes|qa_updater|"
    "KuoLinesFuzz|kuolines|qa_cardroom|")

# qa_fuzz_target_parts(ENTRY STEM CORPUS LIBS SOURCES): splits an entry; the
# sources come back as absolute paths.
function(qa_fuzz_target_parts entry stem corpus libs sources)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 s)
  list(GET parts 1 c)
  list(GET parts 2 l)
  list(LENGTH parts n)
  set(srcs "")
  if(n GREATER 3)
    list(GET parts 3 extra)
    string(REPLACE "," ";" extra "${extra}")
    foreach(src ${extra})
      list(APPEND srcs ${CMAKE_SOURCE_DIR}/${src})
    endforeach()
  endif()
  string(REPLACE "," ";" l "${l}")
  set(${stem} ${s} PARENT_SCOPE)
  set(${corpus} ${c} PARENT_SCOPE)
  set(${libs} ${l} PARENT_SCOPE)
  set(${sources} ${srcs} PARENT_SCOPE)
endfunction()
