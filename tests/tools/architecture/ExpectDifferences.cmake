# Runs tools/check-architecture.cmake on the made-up builds, targets file,
# document and source tree (tree/) of this folder, which differ from each
# other in known ways, and passes only when the check fails with exactly those
# differences:
#   cmake -DCHECK_SCRIPT=<check-architecture.cmake> -DHERE=<this folder> -P ExpectDifferences.cmake
# The targets file, the rules and the includes on graph.txt:
set(expected_table
  "difference: `undocumented`: a target of the build that the table does not name (it links base_core)"
  "difference: `gone`: in the table (row `gone`), not a target of the build"
  "difference: row `tool_a`: QCustomPlot is linked by `tool_b`, but the row leaves it out"
  "difference: row `tool_a`: the row names nettle, which none of `tool_a`, `tool_b` links"
  "difference: `twice`: in two lines of the table (`twice` and `twice`)"
  "difference: line 14 `bad_syntax`: links entry 'QtCore / QtGui' is not one library name"
  "difference: line 15 'only two | fields': not four fields separated by |"
  "difference: row `bad_syntax`: QtCore is linked by `bad_syntax`, but the row leaves it out"
  "difference: row `bad_syntax`: QtGui is linked by `bad_syntax`, but the row leaves it out"
  "difference: `test_app_rules` does not link GMock, which the pattern row `test_*` says every target under it links"
  "difference: `app_view_rules` links QtWidgets: app_view_rules -> app_window -> QtWidgets"
  "difference: `plot_rules` links QtWidgets: plot_rules -> QCustomPlot -> QtWidgets"
  "difference: `test_app_rules` links QtWidgets: test_app_rules -> qz_main_gui -> QtWidgets"
  "difference: `app_view_rules`: no test_*_rules binary links it"
  "difference: `plot_rules`: no test_*_rules binary links it"
  "difference: the folder of `base_widgets` (`base/widgets/`) lies inside the folder of `base_core` (`base/`)"
  "difference: `app_rules` and `app_window` share the folder `app/`"
  "difference: `app_view_rules`: made in `view/`, but its row gives `app/view/`"
  "difference: `plot_rules`: its source other/Plot.cpp lies outside its folder `plot/`"
  "difference: row `bad_syntax`: the folder field must give one folder (it gives 2)"
  "difference: `app_window` includes plot/Plot.h (of `plot_rules`) but does not link `plot_rules` (app/Window.cpp)")
# The layer picture of layers.md on layers-graph.txt:
set(expected_picture
  "difference: picture line 17: 'this is no line of the picture' is neither a layer"
  "difference: `stray` (made in `elsewhere/`): in no layer of the picture and not outside it"
  "difference: `peek` (layer mid) links `test_mid`, which lies outside the picture"
  "difference: picture line 20: top -> rules: no target of top links a target of rules"
  "difference: picture line 22: low -> mid points up (or to itself): mid is not listed below low"
  "difference: picture line 23: mid -> nowhere: not an arrow between two layers of the picture"
  "difference: `mid_rules` links `low_core`, but the picture has no arrow rules -> low"
  "difference: picture: the layer empty holds no target of the build")

# Runs the check with the arguments and compares what it reports with the
# expected lines; counts a mismatch in `failed`.
function(expect_differences name expected_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${CHECK_SCRIPT}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message("--- ${name}\n${err}")
  set(expected ${${expected_var}})
  if(status EQUAL 0)
    message(NOTICE "${name}: the check passed a build that differs from its description")
    set(failed TRUE PARENT_SCOPE)
  endif()
  set(missing 0)
  foreach(line IN LISTS expected)
    string(FIND "${err}" "${line}" at)
    if(at EQUAL -1)
      message(NOTICE "${name}: not reported: ${line}")
      math(EXPR missing "${missing} + 1")
    endif()
  endforeach()
  # Nothing else: what is in step with the build is not reported.
  string(REGEX MATCHALL "difference: [^\n]*" reported "${err}")
  list(LENGTH reported count)
  list(LENGTH expected wanted)
  if(missing GREATER 0 OR NOT count EQUAL wanted)
    message(NOTICE "${name}: the check reported ${count} differences, ${wanted} expected, ${missing} of them missing")
    set(failed TRUE PARENT_SCOPE)
  else()
    message(STATUS "${name}: the check reported the ${wanted} known differences and nothing else")
  endif()
endfunction()

set(failed FALSE)
expect_differences("targets file, rules, includes" expected_table
  -DGRAPH=${HERE}/graph.txt -DTABLE=${HERE}/targets.txt -DROOT=${HERE}/tree)
expect_differences("layer picture" expected_picture
  -DGRAPH=${HERE}/layers-graph.txt -DDOC=${HERE}/layers.md -DCHECK=picture)
if(failed)
  message(FATAL_ERROR "the check did not report exactly the known differences")
endif()
