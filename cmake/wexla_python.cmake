# The Python 3 the tests run (the saved states read by numpy, the pictures and
# JSON read by Python's strict parsers): the first interpreter that imports
# numpy and scipy among the python3 of the folders on PATH, in order, and
# Debian's /usr/bin/python3 (the first python3 on PATH may be another one,
# without them). -DWEXLA_PYTHON=FILE chooses one. When none has them,
# WEXLA_PYTHON stays empty (looked for again at the next configure) and the
# tests that need it fail, naming the packages.
set(WEXLA_PYTHON "" CACHE FILEPATH "Python 3 with numpy and scipy for the tests (empty: looked for on PATH)")
if(NOT WEXLA_PYTHON)
  set(candidates)
  string(REPLACE ":" ";" path_folders "$ENV{PATH}")
  foreach(folder IN LISTS path_folders)
    if(folder AND EXISTS "${folder}/python3")
      list(APPEND candidates "${folder}/python3")
    endif()
  endforeach()
  list(APPEND candidates /usr/bin/python3)
  list(REMOVE_DUPLICATES candidates)
  foreach(candidate IN LISTS candidates)
    if(NOT EXISTS "${candidate}")
      continue()
    endif()
    execute_process(COMMAND "${candidate}" -c "import numpy, scipy" RESULT_VARIABLE imported OUTPUT_QUIET ERROR_QUIET)
    if(imported EQUAL 0)
      set(WEXLA_PYTHON "${candidate}" CACHE FILEPATH "Python 3 with numpy and scipy for the tests" FORCE)
      break()
    endif()
  endforeach()
  if(WEXLA_PYTHON)
    message(STATUS "Python 3 with numpy and scipy for the tests: ${WEXLA_PYTHON}")
  else()
    message(WARNING "No python3 with numpy and scipy (Debian packages python3-numpy, python3-scipy; .ci/run "
                    "installs them): the tests that run Python will fail. Install them and configure again, or "
                    "give -DWEXLA_PYTHON=FILE.")
  endif()
endif()
