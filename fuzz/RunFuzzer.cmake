# cmake -DFUZZER=<binary> -DOPTIONS=<list> -DCORPUS=<dir> -DWORK=<dir> -P RunFuzzer.cmake
#
# One bounded fuzzing run. The checked-in corpus is only read: what the run
# finds goes to a fresh directory under WORK, which is emptied first so that
# every run starts from the same inputs. The addresses the target compares
# feed the mutations, so the run is repeatable only without address space
# randomisation: it is switched off for the fuzzer where the system allows.
# An input that fails is kept as WORK/crash-*, timeout-* or oom-*.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/found")
set(launcher)
execute_process(COMMAND setarch -R true RESULT_VARIABLE no_randomisation OUTPUT_QUIET ERROR_QUIET)
if(no_randomisation EQUAL 0)
  set(launcher setarch -R)
endif()
execute_process(
  COMMAND ${launcher} "${FUZZER}" ${OPTIONS} "-artifact_prefix=${WORK}/" "${WORK}/found" "${CORPUS}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB failing "${WORK}/crash-*" "${WORK}/timeout-*" "${WORK}/oom-*" "${WORK}/leak-*")
  message(FATAL_ERROR "${FUZZER} failed (${status}); failing input: ${failing}")
endif()
