# SPDX-License-Identifier: MIT
# The pages that every help folder must hold: index.htm and the page of each topic of
# help_topic_table.inc, the one list of topics that the program is built from.

# Sets out to the pages ("de/HLP_TRAFO.htm") that help_dir/de or help_dir/uk lacks; a topic
# table that cannot be read, or holds no topic, ends the script.
function(kelvra_missing_topic_pages out help_dir topic_table)
    if(NOT EXISTS "${topic_table}")
        message(FATAL_ERROR "the help topic table '${topic_table}' does not exist")
    endif()
    file(STRINGS "${topic_table}" lines REGEX "^HELP_TOPIC\\(")
    set(pages)
    foreach(line IN LISTS lines)
        if(line MATCHES "^HELP_TOPIC\\([0-9]+, *\"([^\"]+)\"\\)")
            list(APPEND pages "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT pages)
        message(FATAL_ERROR "no topic in the help topic table '${topic_table}'")
    endif()
    set(missing)
    foreach(language IN ITEMS de uk)
        foreach(page IN ITEMS index.htm ${pages})
            set(file "${help_dir}/${language}/${page}")
            if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
                list(APPEND missing "${language}/${page}")
            endif()
        endforeach()
    endforeach()
    set(${out} "${missing}" PARENT_SCOPE)
endfunction()
