# The support libraries the tests and the benchmarks share (a test cluster's
# settings, the real program started as a process, the remote and sync test
# environments, a stand-in process, a loopback proxy). Included from the
# top-level list when either is built, so the benchmarks need no tests.
find_package(GTest REQUIRED)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)

set(ORVO_TESTS_DIR ${PROJECT_SOURCE_DIR}/tests)
set(ORVO_PG_CLUSTER_SCRIPT ${ORVO_TESTS_DIR}/support/pg_cluster.sh)
set(ORVO_PG_ENV_FILE ${CMAKE_BINARY_DIR}/pg/env)

add_library(orvo_test_support STATIC
  ${ORVO_TESTS_DIR}/support/test_main.cpp
  ${ORVO_TESTS_DIR}/support/pg_env.cpp ${ORVO_TESTS_DIR}/support/pg_env.h
  ${ORVO_TESTS_DIR}/support/screenshot.cpp ${ORVO_TESTS_DIR}/support/screenshot.h
  ${ORVO_TESTS_DIR}/support/temp_env.cpp ${ORVO_TESTS_DIR}/support/temp_env.h)
target_link_libraries(orvo_test_support PUBLIC GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test orvo_workers)
# Its own object, so that a program with a main of its own (a benchmark) does not pull it in.
set_source_files_properties(${ORVO_TESTS_DIR}/support/test_main.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_compile_definitions(orvo_test_support PRIVATE ORVO_PG_ENV_FILE="${ORVO_PG_ENV_FILE}")
orvo_target(orvo_test_support)

# The real program and module, started as separate processes.
add_library(orvo_process_support ${ORVO_LIBRARY_TYPE}
  ${ORVO_TESTS_DIR}/startup/orvo_process.cpp ${ORVO_TESTS_DIR}/startup/orvo_process.h)
target_link_libraries(orvo_process_support PUBLIC Qt6::Core)
target_compile_definitions(orvo_process_support PRIVATE
  ORVO_BINARY="$<TARGET_FILE:orvo>" ORVO_MODULE="$<TARGET_FILE:app>" ORVO_XLS_READER="$<TARGET_FILE:orvo_xls_reader>")
orvo_target(orvo_process_support)

add_library(orvo_remote_test_env ${ORVO_LIBRARY_TYPE}
  ${ORVO_TESTS_DIR}/services/remote/remote_test_env.cpp ${ORVO_TESTS_DIR}/services/remote/remote_test_env.h
  ${ORVO_TESTS_DIR}/services/remote/schema_template.cpp ${ORVO_TESTS_DIR}/services/remote/schema_template.h)
target_link_libraries(orvo_remote_test_env PUBLIC orvo_test_support orvo_core orvo_services_remote PkgConfig::PQXX)
orvo_target(orvo_remote_test_env)
target_compile_definitions(orvo_remote_test_env PRIVATE
  ORVO_MAIN_ACCESS_SQL="${PROJECT_SOURCE_DIR}/deploy/postgres/main_access.sql"
  ORVO_ACCOUNT_OWNER_SQL="${PROJECT_SOURCE_DIR}/deploy/postgres/account_owner.sql"
  ORVO_ADOPT_ACCOUNT_SQL="${PROJECT_SOURCE_DIR}/deploy/postgres/adopt_account.sql"
  ORVO_SETTINGS_SQL="${PROJECT_SOURCE_DIR}/deploy/postgres/settings.sql")

add_library(orvo_sync_test_env ${ORVO_LIBRARY_TYPE}
  ${ORVO_TESTS_DIR}/services/sync/sync_test_env.cpp ${ORVO_TESTS_DIR}/services/sync/sync_test_env.h)
target_link_libraries(orvo_sync_test_env PUBLIC orvo_remote_test_env orvo_sync_engine)
orvo_target(orvo_sync_test_env)

# A stand-in process of its own per test suite (and per benchmark).
add_library(orvo_standin_test_env ${ORVO_LIBRARY_TYPE}
  ${ORVO_TESTS_DIR}/backend/standin_process.cpp ${ORVO_TESTS_DIR}/backend/standin_process.h)
target_link_libraries(orvo_standin_test_env PUBLIC orvo_test_support Qt6::Network PkgConfig::PQXX)
target_compile_definitions(orvo_standin_test_env PRIVATE ORVO_STANDIN_BINARY="$<TARGET_FILE:backend-standin>")
add_dependencies(orvo_standin_test_env backend-standin)
orvo_target(orvo_standin_test_env)

# A loopback TCP proxy per simulated user: cut, refuse, point at a restarted server.
add_library(orvo_loopback_proxy STATIC
  ${ORVO_TESTS_DIR}/support/loopback_proxy.cpp ${ORVO_TESTS_DIR}/support/loopback_proxy.h)
target_link_libraries(orvo_loopback_proxy PUBLIC Qt6::Network)
orvo_target(orvo_loopback_proxy)
