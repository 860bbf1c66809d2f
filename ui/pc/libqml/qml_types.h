#pragma once

// Registers the program's QML modules "Kavrel" 1.0 and "Halcyra" 1.0: the
// program's own items, which documents create, and the classes whose objects
// the program hands to documents, which documents only read, call and take
// enum values from. Called once at start-up, before the first document
// loads; later calls do nothing.
void registerQmlTypes();
