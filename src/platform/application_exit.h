#pragma once

// Ends the application with an exit code (leaves the event loop; destructors still run).
class ApplicationExit
{
public:
    virtual ~ApplicationExit() = default;
    virtual void exit(int code) = 0;
};

class QtApplicationExit : public ApplicationExit
{
public:
    void exit(int code) override;
};
