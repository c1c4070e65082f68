# vo_client_forms_base: the client's skinned base window and page frame, the message box,
# the progress box, the adapter chooser and the builders of plain page controls.  Included
# by client/core/CMakeLists.txt.
if(TARGET vcl AND TARGET vo_widgets AND TARGET vo_client_resources)
  add_library(vo_client_forms_base STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FormBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBoxForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgressMsgForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NadirelForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageControls.cpp)
  target_include_directories(vo_client_forms_base PUBLIC
    "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/../../interfaces")
  target_link_libraries(vo_client_forms_base PUBLIC vo_client_resources vo_widgets vo_common vcl winapi)

  if(VO_BUILD_TESTS)
    vo_add_test(vo_client_forms_base_test
      SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/tests/formbase_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/msgbox_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/nadirel_test.cpp
      LIBS vo_client_forms_base)
    # The boxes with every text they can show, laid out by the Qt view (offscreen).
    if(TARGET vo_qtview)
      vo_add_test(vo_client_box_texts_test
        SOURCES
          ${CMAKE_CURRENT_LIST_DIR}/tests/box_texts_test.cpp
          ${CMAKE_SOURCE_DIR}/platform/qtview/tests/QtTestMain.cpp
        LIBS vo_client_forms_base vo_qtview)
    endif()
  endif()
endif()
