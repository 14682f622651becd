// A view of the application.
#pragma once
