# Release builds read pages from the network: a stack protector, the checked variants of the C
# library's buffer functions, and a relocation table bound at start and then made read-only.
add_compile_options($<$<CONFIG:Release>:-fstack-protector-strong>
                    $<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2>)
add_link_options($<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)
