// A text editor window of its own process for the end-to-end tests: a GTK
// text view that has the focus when mapped. It prints "WINDOW <x11 id>" once
// mapped and "TEXT <base64 of the UTF-8 text>" after every change; it quits
// when its standard input closes.
#include <cstdio>
#include <cstring>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

void printText(GtkTextBuffer *buffer, gpointer)
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    gchar *encoded = g_base64_encode(reinterpret_cast<const guchar *>(text), strlen(text));
    printf("TEXT %s\n", encoded);
    fflush(stdout);
    g_free(encoded);
    g_free(text);
}

gboolean printWindow(GtkWidget *window, GdkEvent *, gpointer)
{
    printf("WINDOW %lu\n",
           static_cast<unsigned long>(gdk_x11_window_get_xid(gtk_widget_get_window(window))));
    fflush(stdout);
    return FALSE;
}

gboolean inputClosed(GIOChannel *channel, GIOCondition condition, gpointer)
{
    gchar buffer[256];
    gsize read = 0;
    if ((condition & (G_IO_HUP | G_IO_ERR)) ||
        g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr) !=
            G_IO_STATUS_NORMAL ||
        read == 0) {
        gtk_main_quit();
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char **argv)
{
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "Edytor");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 240);
    GtkWidget *view = gtk_text_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "changed",
                     G_CALLBACK(printText), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(printWindow), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GIOChannel *input = g_io_channel_unix_new(0);
    g_io_channel_set_encoding(input, nullptr, nullptr);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), inputClosed, nullptr);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(view);
    gtk_main();
    return 0;
}
