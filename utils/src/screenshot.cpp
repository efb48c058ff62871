// Filled in as this part of the MXT layer is built.
