# quorvan_version: an interface target whose users include "QuorvanVersion.h",
# the project's VERSION as the programs print it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/QuorvanVersion.h.in ${PROJECT_BINARY_DIR}/generated/QuorvanVersion.h @ONLY)
add_library(quorvan_version INTERFACE)
target_include_directories(quorvan_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
