/* The byte order that musl's maths sources ask <endian.h> for; MinGW-w64 has no such header. */
#define __LITTLE_ENDIAN 1234
#define __BIG_ENDIAN 4321
#define __BYTE_ORDER __LITTLE_ENDIAN
