// The editor library starts empty; pages and widgets land here.
namespace orrery::ui { void linkAnchor() {} }
