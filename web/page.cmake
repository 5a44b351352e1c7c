# The page: the program (bokal-threads or bokal-single: .js, .wasm, with threads a
# .worker.js), with the shipped wins.dat and icon files inside, and the page's static files,
# all in BOKAL_PAGE_DIR. The two builds share that folder.
set(BOKAL_PAGE_DIR ${PROJECT_BINARY_DIR}/page CACHE PATH "the folder of the page's static files")
if(BOKAL_WEB_THREADS)
  set(name bokal-threads)
else()
  set(name bokal-single)
endif()
add_executable(bokal-web app/web_main.cpp)
target_link_libraries(bokal-web PRIVATE bokal_app bokal_web)
set_target_properties(bokal-web PROPERTIES OUTPUT_NAME ${name} SUFFIX .js
                                           RUNTIME_OUTPUT_DIRECTORY ${BOKAL_PAGE_DIR})
file(GLOB icons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*.IMG)
set(embedded)
foreach(f ${PROJECT_SOURCE_DIR}/data/wins.dat ${icons})
  get_filename_component(n ${f} NAME)
  list(APPEND embedded "SHELL:--embed-file \"${f}@/bokal/${n}\"")
endforeach()
set_property(TARGET bokal-web APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/data/wins.dat ${icons})
# The program's loops block; Asyncify lets them hand control back to the browser at each poll.
# The tracer is left out of it: the code that may be on the stack when a poll hands control
# back is made to unwind and rewind, which made the frame loop a sixth slower, and no poll comes
# from within a ray's tracing (its calls through objects' tables and its allocations would
# otherwise count as ways there). Only an error may come from there, and on the page it ends
# the program without waiting (WebHost::CanWaitAnywhere).
set(traced "Scene::Trace*" "Scene::Intersect*" "Stack::*" "operator new*" "heap::*" "_Check*")
# The frame loop's pixels go out through tables too, to code that never polls.
set(shown "VesaScreen::PutRow*" "TargaPicture::PutRow*")
# Asyncify for `target`, which leaves the functions named after `file` (wildcards allowed) out
# of it; their list goes into `file`, written when it changes, and a change links again.
function(bokal_asyncify target file)
  list(JOIN ARGN "\", \"" names)
  set(list ${PROJECT_BINARY_DIR}/${file})
  file(CONFIGURE OUTPUT ${list} CONTENT "[\"${names}\"]\n")
  target_link_options(${target} PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
                      -sASYNCIFY_REMOVE=@${list})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()
bokal_asyncify(bokal-web asyncify-page.json ${traced} ${shown})
# The files live in IndexedDB (IDBFS), mounted by the page. Memory that runs out is a failed
# allocation (error 4), not the end of the page.
target_link_options(bokal-web PRIVATE
  -sENVIRONMENT=web,worker -sEXIT_RUNTIME=1
  -sINITIAL_MEMORY=268435456 -sABORTING_MALLOC=0
  -sEXPORTED_RUNTIME_METHODS=FS -lidbfs.js
  ${embedded})
if(BOKAL_WEB_THREADS)
  # A worker for every thread the browser offers is made before the program starts.
  target_link_options(bokal-web PRIVATE -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency)
endif()
foreach(f index.html bokal.js)
  configure_file(${PROJECT_SOURCE_DIR}/web/${f} ${BOKAL_PAGE_DIR}/${f} COPYONLY)
endforeach()

# The batch renderer's road for node, without Asyncify: the web tests set its pictures against
# the native program's, and the web benchmark times its frame loop. The table's tool for node,
# whose sin, cos and atan2 are the page's: the web tests set its digest against the native one.
# The heap's test in WebAssembly. An error in the tracer's midst, with the page's Asyncify.
if(NOT BOKAL_WEB_THREADS)
  add_executable(bokal-error-node ${PROJECT_SOURCE_DIR}/tests/web/error_node.cpp)
  target_link_libraries(bokal-error-node PRIVATE bokal_trace)
  target_link_options(bokal-error-node PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1
                      -sEXIT_RUNTIME=1 -sABORTING_MALLOC=0)
  bokal_asyncify(bokal-error-node asyncify-tracer.json ${traced})
  add_executable(bokal-sincos-node ${PROJECT_SOURCE_DIR}/tools/sincos/sincos.cpp)
  target_link_libraries(bokal-sincos-node PRIVATE bokal_web)
  target_link_options(bokal-sincos-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
                      -sEXIT_RUNTIME=1)
  add_executable(bokal-heap-node ${PROJECT_SOURCE_DIR}/tests/web/heap_node.cpp)
  target_link_libraries(bokal-heap-node PRIVATE bokal_platform)
  target_link_options(bokal-heap-node PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1
                      -sINITIAL_MEMORY=268435456 -sABORTING_MALLOC=0 -sEXIT_RUNTIME=1)
  add_executable(bokal-render-node ${PROJECT_SOURCE_DIR}/tests/web/render_node.cpp)
  target_link_libraries(bokal-render-node PRIVATE bokal_app bokal_web)
  target_link_options(bokal-render-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
                      -sINITIAL_MEMORY=268435456 -sABORTING_MALLOC=0 -sEXIT_RUNTIME=1)
endif()
