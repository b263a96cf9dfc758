include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# tb_layer_links(TARGET MODULE [PUBLIC|PRIVATE|INTERFACE]): links TARGET to what MODULE's row
# in cmake/layers.cmake names, the modules' targets tb_<module> and the packages' targets.
function(tb_layer_links target module)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  if(NOT module IN_LIST tb_layers)
    message(FATAL_ERROR "${module} has no row in cmake/layers.cmake")
  endif()
  set(links)
  foreach(used IN LISTS tb_layer_${module}_uses)
    list(APPEND links tb_${used})
  endforeach()
  foreach(package IN LISTS tb_layer_${module}_packages)
    list(APPEND links ${tb_package_${package}_targets})
  endforeach()
  target_link_libraries(${target} ${scope} ${links})
endfunction()

# tb_module(MODULE): the static library tb_MODULE of a row of cmake/layers.cmake, built from the
# .cc files of its folders, with its folders' root as include folder and linked as its row says.
function(tb_module module)
  set(sources)
  set(root ${CMAKE_SOURCE_DIR}/${tb_layer_${module}_root})
  foreach(dir IN LISTS tb_layer_${module}_dirs)
    file(GLOB found CONFIGURE_DEPENDS ${root}/${dir}/*.cc)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(tb_${module} STATIC ${sources})
    target_include_directories(tb_${module} PUBLIC ${root})
    tb_layer_links(tb_${module} ${module} PUBLIC)
  else()
    add_library(tb_${module} INTERFACE)
    target_include_directories(tb_${module} INTERFACE ${root})
    tb_layer_links(tb_${module} ${module} INTERFACE)
  endif()
endfunction()

# tb_gtest(NAME): registers the GoogleTest executable NAME with CTest. The cases named by the
# gtest filter in TB_NATIVE_ONLY_<NAME> need what an emulator does not give a process (an
# address-space cap it enforces, a test binary that can run itself again): they become a test of
# their own, NAME_native_only, labelled native_only, which the runs under qemu leave out.
function(tb_gtest name)
  set(native_only ${TB_NATIVE_ONLY_${name}})
  if(native_only STREQUAL "*")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS native_only)
  elseif(native_only)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${native_only})
    add_test(NAME ${name}_native_only COMMAND ${name} --gtest_filter=${native_only})
    set_tests_properties(${name}_native_only PROPERTIES LABELS native_only)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
endfunction()

# tb_not_registered(TEST REASON): a test this build cannot register says so when it is
# configured. With CI=true in the environment (where everything is installed and every test is
# meant to run) that is a configure error.
function(tb_not_registered test reason)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${test} cannot be registered in this build: ${reason}")
  endif()
  message(WARNING "${test} is not registered in this build: ${reason}")
endfunction()

# tb_tests(DIR [LIBS ...] [EXCLUDE stem ...]): one GoogleTest executable per tests/DIR/*_test.cc
# file (but the stems after EXCLUDE), named tb_DIR_<file stem> and registered with CTest; all of
# them hang off the target tb_DIR_tests.
function(tb_tests dir)
  cmake_parse_arguments(arg "" "" "EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cc)
  add_custom_target(tb_${dir}_tests)
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    if(stem IN_LIST arg_EXCLUDE)
      continue()
    endif()
    set(name tb_${dir}_${stem})
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} tb_testing GTest::gtest
                                          GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE TB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    tb_gtest(${name})
    add_dependencies(tb_${dir}_tests ${name})
  endforeach()
endfunction()
