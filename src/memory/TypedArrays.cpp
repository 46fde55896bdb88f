#include "vexmar/memory/TypedArrays.h"

// The elements are raw values; the arrays own only their blocks, which
// UT_PORT_DARRAY frees.
PORT_DARRAY_NAME::~PORT_DARRAY_NAME() = default;
PORT_DARRAY_UT_CMDOPS::~PORT_DARRAY_UT_CMDOPS() = default;
PORT_DARRAY_Port_UINT8::~PORT_DARRAY_Port_UINT8() = default;
PORT_DARRAY_Port_PtrDiff::~PORT_DARRAY_Port_PtrDiff() = default;
PORT_DARRAY_PORT_FSTMEMPTR::~PORT_DARRAY_PORT_FSTMEMPTR() = default;
