/* What musl's own build gives every maths source as <features.h>, taken first by each one:
   the library is linked statically, so nothing needs to be hidden from other modules. */
#define hidden
#define weak_alias(old, new) extern __typeof(old) new __attribute__((__weak__, __alias__(#old)))
