// Filled in as this part of the framework is built.
